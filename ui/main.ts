import { createApp } from 'vue';
import App from './App.vue';
import { followSystemTheme } from './platform';

followSystemTheme();
createApp(App).mount('#app');
