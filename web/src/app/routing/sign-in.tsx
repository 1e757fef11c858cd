export { WebView as SignIn } from '@/entities/auth';
