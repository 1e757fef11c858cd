import { infiniteQueryOptions, queryOptions, useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { axiosClient, getNextPage, getPreviousPage, httpHandlers, type PagedEnvelope, type ResponseRecord } from '@/shared/lib/axios-client';
import { companyKeys, department_childrens_limit, employee_limit } from '../lib/constants';
import type { Department, Employee, SearchEmployeesAndContactsAnswer } from './types';

type Envelope<T> = { data: T };

/** The cached record; a window that signed out while asking answers nothing. */
function record<T>(r: ResponseRecord<T> | null): ResponseRecord<T> {
  if (!r) throw new Error('signed out');
  return { status: r.status, data: r.data };
}

const selectData = <T,>(r: ResponseRecord<Envelope<T>>) => httpHandlers.response(r).data?.data;

const paged = <T,>(
  queryKey: readonly unknown[],
  path: string,
  perPage: number,
  enabled: boolean,
  initialPage = 0,
) =>
  infiniteQueryOptions({
    queryKey,
    queryFn: async ({ pageParam }) =>
      record(await axiosClient.get<PagedEnvelope<T>>(path, { params: { registered: 0, page: pageParam, per_page: perPage } })),
    initialPageParam: initialPage,
    getNextPageParam: (last: ResponseRecord<PagedEnvelope<T>>) => getNextPage(last.data?.meta),
    getPreviousPageParam: (first: ResponseRecord<PagedEnvelope<T>>) => getPreviousPage(first.data?.meta),
    staleTime: Infinity,
    enabled,
  });

type WithUser = { user?: unknown };

export const companyQueries = {
  search: (name: string) =>
    queryOptions({
      queryKey: companyKeys.search(name),
      queryFn: async () =>
        record(
          await axiosClient.get<Envelope<SearchEmployeesAndContactsAnswer>>(
            `/api/v2/search/employees-contacts/${encodeURIComponent(name)}`,
            { params: { registered: 0 } },
          ),
        ),
      enabled: !!name,
      staleTime: Infinity,
    }),
  departments: (companyId: number | null | undefined) =>
    queryOptions({
      queryKey: companyKeys.departments(Number(companyId)),
      queryFn: async () =>
        record(await axiosClient.get<Envelope<Department[]>>(`/api/v2/companies/${companyId}/departments/root`, { params: { registered: 0 } })),
      enabled: !!companyId,
      staleTime: Infinity,
    }),
  childrens: (companyId: number | null | undefined, departmentId: number | null | undefined) =>
    paged<Department>(
      companyKeys.childrens(Number(departmentId)),
      `/api/v2/companies/${companyId}/departments/${departmentId}/child`,
      department_childrens_limit,
      !!companyId && !!departmentId,
    ),
  employees: (companyId: number | null | undefined, departmentId: number | null | undefined, initialPage = 0) =>
    paged<Employee>(
      companyKeys.employees(Number(companyId), Number(departmentId), 0),
      `/api/v2/companies/${companyId}/departments/${departmentId}/employees`,
      employee_limit,
      !!companyId && !!departmentId,
      initialPage,
    ),
  employee: (employeeId: number | null | undefined) =>
    queryOptions({
      queryKey: companyKeys.employee(Number(employeeId)),
      queryFn: async () =>
        record(await axiosClient.get<Envelope<Employee>>(`/api/v2/employee/${employeeId}`, { params: { sort_by: 'first_name' } })),
      enabled: !!employeeId,
      staleTime: Infinity,
    }),
};

/** Every item of the loaded pages, in the order loaded; a failed page adds nothing. */
export function pagesItems<T>(data: { pages: ResponseRecord<PagedEnvelope<T>>[] } | undefined): T[] {
  return data?.pages.flatMap((p) => httpHandlers.response(p).data?.data ?? []) ?? [];
}

export const companyApi = {
  /** Employees and contacts matching a text; contacts without an account are left out. */
  handleSearchEmployeesAndContacts: <C extends WithUser = WithUser>({ name }: { name: string; registered?: 0 | 1 }) =>
    useQuery({
      ...companyQueries.search(name),
      select: (r) => {
        const answer = selectData(r) as SearchEmployeesAndContactsAnswer<C> | undefined;
        if (!answer) return undefined;
        return { employees: answer.employees ?? [], contacts: (answer.contacts ?? []).filter((c) => !!c?.user) };
      },
    }),
  handleGetDepartments: ({ companyId }: { companyId: number | null | undefined }) =>
    useQuery({ ...companyQueries.departments(companyId), select: (r) => selectData(r) ?? [] }),
  handleGetDepartmentChildrens: ({ companyId, departmentId }: { companyId: number | null | undefined; departmentId: number | null | undefined }) =>
    useInfiniteQuery(companyQueries.childrens(companyId, departmentId)),
  handleGetDepartmentEmployees: ({
    companyId,
    departmentId,
    initialPage,
  }: {
    companyId: number | null | undefined;
    departmentId: number | null | undefined;
    initialPage?: number;
  }) => useInfiniteQuery(companyQueries.employees(companyId, departmentId, initialPage)),
  handleGetEmployee: ({ employeeId }: { employeeId: number | null | undefined }) =>
    useQuery({ ...companyQueries.employee(employeeId), select: (r) => selectData(r) ?? null }),
};
