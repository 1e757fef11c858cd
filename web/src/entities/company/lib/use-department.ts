import { useEffect, useMemo } from 'react';
import { companyApi, pagesItems } from '../model/api';
import { employeeProxy } from './proxy';
import type { Department, EmployeeProxy } from '../model/types';

export type DepartmentData = { employees: EmployeeProxy[]; childrens: Department[] };

/**
 * One department of the tree once it has been opened: its employees and sub-departments, page by page.
 * Each department pages on its own, so scrolling one never grows another.
 */
export function useDepartment({
  companyId,
  departmentId,
  opened,
  report,
}: {
  companyId: number | null | undefined;
  departmentId: number;
  opened: boolean;
  report?: (departmentId: number, data: Partial<DepartmentData>) => void;
}) {
  const employeesQuery = companyApi.handleGetDepartmentEmployees({ companyId: opened ? companyId : null, departmentId });
  const childrensQuery = companyApi.handleGetDepartmentChildrens({ companyId: opened ? companyId : null, departmentId });

  const employees = useMemo(
    () => pagesItems(employeesQuery.data).map((e) => employeeProxy(e)!),
    [employeesQuery.data],
  );
  const childrens = useMemo(() => pagesItems(childrensQuery.data), [childrensQuery.data]);

  useEffect(() => {
    if (employeesQuery.data) report?.(departmentId, { employees });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [employees]);
  useEffect(() => {
    if (childrens.length) report?.(departmentId, { childrens });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [childrens]);

  const { hasNextPage: moreEmployees, isFetchingNextPage: fetchingEmployees, fetchNextPage: nextEmployees } = employeesQuery;
  const { hasNextPage: moreChildrens, isFetchingNextPage: fetchingChildrens, fetchNextPage: nextChildrens } = childrensQuery;

  return {
    employees,
    childrens,
    loading: employeesQuery.isLoading || childrensQuery.isLoading,
    hasMoreChildrens: !!moreChildrens,
    /** the next page of this department's employees, when there is one and none is on its way */
    nextEmployeesPage: () => {
      if (moreEmployees && !fetchingEmployees) void nextEmployees();
    },
    nextChildrensPage: () => {
      if (moreChildrens && !fetchingChildrens) void nextChildrens();
    },
  };
}
