// the slider library's own script (see ./rc.tsx)
export { default } from 'rc-slider';
