export { employeeProxy, employeeSubtitle } from './lib/proxy';
export { EmployeeStatuses, EmployeeStatusTitles, employee_limit, department_childrens_limit, companyKeys } from './lib/constants';
export { useDepartment } from './lib/use-department';
export type { DepartmentData } from './lib/use-department';
export { companyApi, companyQueries, pagesItems } from './model/api';
export type {
  Company,
  Department,
  Employee,
  EmployeeProxy,
  EmployeeProxyDerived,
  EmployeeStatus,
  SearchEmployeesAndContactsAnswer,
} from './model/types';
export { CompanyCardView } from './ui/company-card-view';
export type { CompanyCardViewTypes } from './ui/company-card-view';
export { CompanyTagView } from './ui/company-tag-view';
export type { CompanyTagViewTypes } from './ui/company-tag-view';
export { EmployeeStatusView } from './ui/employee-status-view';
export type { EmployeeStatusViewTypes } from './ui/employee-status-view';
export { DepartmentsThreeView } from './ui/departments-three-view';
export type { DepartmentsThreeViewTypes, DepartmentsTreeSource } from './ui/departments-three-view';
