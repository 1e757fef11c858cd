export { employeeProxy } from './lib/proxy';
export type { Employee, EmployeeProxy, EmployeeStatus } from './model/types';
