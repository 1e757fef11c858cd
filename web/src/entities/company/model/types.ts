// Minimal version for the chat and message models; the directory area owns and extends it.
import type { User, UserProxy } from '@/entities/user';

export type EmployeeStatus = 'in office' | 'home work' | 'business trip' | 'vacation' | 'sick leave' | 'not available';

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
  companies?: unknown[];
  departments?: unknown[];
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
