export { callGateway } from './model/gateway';
