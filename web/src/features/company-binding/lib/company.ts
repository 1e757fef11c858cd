import { employeeProxy, type Employee, type EmployeeProxy } from '@/entities/company';
import type { ViewerCompany } from '@/entities/viewer';

export type ProfileCompany = ViewerCompany & {
  name?: string | null;
  avatar?: string | null;
  departments?: { id?: number; name?: string | null; employees?: Employee[] }[];
};

/** The viewer's own employee record in a company of the profile answer. */
export function ownRecord(company: ProfileCompany | null | undefined): EmployeeProxy | null {
  return employeeProxy(company?.departments?.[0]?.employees?.[0] ?? null);
}

export const firstDepartmentName = (company: ProfileCompany | null | undefined) => company?.departments?.[0]?.name ?? '';
