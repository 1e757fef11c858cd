export { EmployeeProfile } from './employee-profile';
