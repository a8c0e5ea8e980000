// The program's version, once the shell has told it at start-up; the tray shows it.
import { ref } from 'vue';

export const version = ref<string | null>(null);
