export { failureText } from '@/shared/lib/helpers';
