import type { EmployeeStatus } from '../model/types';

/** The colour of each status's dot. */
export const EmployeeStatuses: Record<EmployeeStatus, string> = {
  'in office': '#29CC39',
  'home work': '#8833FF',
  'business trip': '#33BFFF',
  vacation: '#2EE5C9',
  'sick leave': '#EFF2F7',
  'not available': '#E62E7B',
};

/** What each status says beside its dot. */
export const EmployeeStatusTitles: Record<EmployeeStatus, string> = {
  'in office': 'В офисе',
  'home work': 'Работает из дома',
  'business trip': 'В командировке',
  vacation: 'В отпуске',
  'sick leave': 'На больничном',
  'not available': 'Недоступен',
};

export const employee_limit = 15;
export const department_childrens_limit = 20;

export const companyKeys = {
  search: (text: string) => ['search-employees-and-contacts', text] as const,
  departments: (companyId: number) => ['get-departments', companyId] as const,
  childrens: (departmentId: number) => ['get-department-childrens', departmentId] as const,
  employees: (companyId: number, departmentId: number, registered: 0 | 1 = 0) =>
    ['get-department-employees', companyId, departmentId, registered] as const,
  employee: (employeeId: number) => ['get-employee', employeeId] as const,
};
