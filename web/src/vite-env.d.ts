/// <reference types="vite/client" />


// the date library's Russian words: a file that registers itself and exports nothing
declare module 'moment/locale/ru';
