import { createApp } from 'vue';
import App from './App.vue';
import { followSystemTheme } from './bridge';

followSystemTheme();
createApp(App).mount('#app');
