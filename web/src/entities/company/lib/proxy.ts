import { createRecordProxy } from '@/shared/lib/record-proxy';
import { userProxy } from '@/entities/user';
import { viewerAccess } from '@/entities/chat/lib/core-access';
import type { Employee, EmployeeProxy, EmployeeProxyDerived } from '../model/types';

export function employeeProxy(employee: Employee | null | undefined): EmployeeProxy | null {
  if (!employee) return null;
  const viewerId = viewerAccess.getViewerId();
  return createRecordProxy<Employee, EmployeeProxyDerived>(employee, {
    viewer: () => viewerId != null && employee.user?.id === viewerId,
    full_name: () => `${employee.first_name ?? ''} ${employee.last_name ?? ''}`,
    userProxy: () => userProxy(employee.user),
    isDeleted: () => !!employee.deleted_at,
  });
}

/** The subtitle of an employee's card: a registered employee without a position is still registered. */
export function employeeSubtitle(employee: Pick<Employee, 'position' | 'user'>): string {
  if (employee.position) return employee.position;
  return employee.user ? 'Должность не указана' : 'Не зарегестрирован';
}
