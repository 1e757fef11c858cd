// The corporate directory: companies, their departments and employees.
import type { User, UserProxy } from '@/entities/user';

export type EmployeeStatus = 'in office' | 'home work' | 'business trip' | 'vacation' | 'sick leave' | 'not available';

export type Company = {
  id: number;
  name?: string | null;
  avatar?: string | null;
  departments?: Department[];
  created_at?: string;
  updated_at?: string;
};

export type Department = {
  id: number;
  name?: string | null;
  /** carried, not shown */
  tag?: string | null;
  employees?: Employee[];
  created_at?: string;
  updated_at?: string;
};

export type Employee = {
  id: number;
  user?: User | null;
  first_name?: string | null;
  last_name?: string | null;
  nickname?: string | null;
  email?: string | null;
  avatar?: string | null;
  position?: string | null;
  status?: EmployeeStatus;
  companies?: Company[];
  /** the first one is the employee's place in the contacts route */
  departments?: Department[];
  role?: 'Chat member' | 'Owner';
  created_at?: string;
  updated_at?: string;
  deleted_at?: string | null;
};

export type EmployeeProxyDerived = {
  viewer: boolean;
  full_name: string;
  userProxy: UserProxy | null;
  isDeleted: boolean;
};

export type EmployeeProxy = Employee & Readonly<EmployeeProxyDerived>;

/** The answer of the search across the directory and the personal contacts. */
export type SearchEmployeesAndContactsAnswer<C = unknown> = {
  employees: Employee[];
  contacts: C[];
};
