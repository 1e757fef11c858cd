import { useCallback, useMemo, useRef, useState } from 'react';
import { viewerApi } from '@/entities/viewer';
import {
  companyApi,
  employeeProxy,
  type Department,
  type DepartmentData,
  type DepartmentsTreeSource,
  type EmployeeProxy,
} from '@/entities/company';
import { useRouter } from '@/shared/hooks/use-router';
import Input from '@/shared/ui/input';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import type { TabBarItem } from '@/shared/ui/tab-bar/types';
import { contactApi } from '../model/api';
import { contactProxy } from './proxy';
import type { Contact, ContactProxy } from '../model/types';

export type ContactsTabPayload = { companyId: number | null };
export type ContactsTab = TabBarItem<ContactsTabPayload>;

export type UseContactsReturnType = DepartmentsTreeSource & {
  tabs: ContactsTab[];
  activeTab: ContactsTab | null;
  searchInput: InputState;
  /** the search text, trimmed; empty while not searching */
  searchText: string;
  searching: boolean;
  contacts: ContactProxy[];
  employees: EmployeeProxy[];
  departments: Department[];
  departmentChildrens: Record<number, Department[]>;
  departmentsEmployees: Record<number, EmployeeProxy[]>;
  currentDepartmentId: number | null;
  getDepartments: (args: { companyId: number }) => void;
  getDepartmentChildrens: (departmentId: number | null | undefined) => void;
  getEmployees: (departmentId: number | null | undefined) => void;
  /** the next page of the current department's employees, when there is one */
  getNextPage: (kind: 'employee') => void;
};

type CompanyLike = { id: number; name?: string | null };

/**
 * The directory: the personal contacts and, per company of the viewer, its department tree, with one
 * search over both. On the contacts page the tabs follow the address; the member pickers use it without.
 */
export function useContacts(): UseContactsReturnType {
  const { navigate, pathname, params } = useRouter();
  const redirect = pathname.split('/')[1] === 'contacts';
  const routeCompanyId = params.company_id ? Number(params.company_id) : null;

  const { data: profile } = viewerApi.handleGetViewer();
  const companies = (profile?.companies ?? []) as CompanyLike[];
  const companiesKey = JSON.stringify(companies.map((c) => [c.id, c.name ?? '']));

  const [chosenCompanyId, setChosenCompanyId] = useState<number | null>(routeCompanyId);
  const [chosenTabId, setChosenTabId] = useState(0);
  const companyId = redirect ? routeCompanyId ?? chosenCompanyId : chosenCompanyId;

  const [currentDepartmentId, setCurrentDepartmentId] = useState<number | null>(null);
  const [departmentChildrens, setChildrens] = useState<Record<number, Department[]>>({});
  const [departmentsEmployees, setEmployees] = useState<Record<number, EmployeeProxy[]>>({});

  const clickTab = useCallback(
    (tab: ContactsTab) => {
      setChosenTabId(tab.id);
      const id = tab.payload?.companyId ?? null;
      if (id !== null) setChosenCompanyId(id);
      if (redirect) navigate(id !== null ? `/contacts/company/${id}` : '/contacts/personal');
    },
    [navigate, redirect],
  );

  const tabs = useMemo<ContactsTab[]>(() => {
    if (!companies.length) return [];
    const list: ContactsTab[] = [];
    const add = (title: string, companyId: number | null) => {
      const tab: ContactsTab = { id: list.length, title, payload: { companyId }, callback: () => clickTab(tab) };
      list.push(tab);
    };
    add('Личные', null);
    for (const c of companies) add(c.name || 'unknown', c.id);
    return list;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [companiesKey, clickTab]);

  const activeTab = useMemo<ContactsTab | null>(() => {
    if (!tabs.length) return null;
    if (redirect) {
      if (routeCompanyId === null) return tabs[0];
      return tabs.find((t) => t.payload?.companyId === routeCompanyId) ?? null;
    }
    return tabs.find((t) => t.id === chosenTabId) ?? tabs[0];
  }, [tabs, redirect, routeCompanyId, chosenTabId]);

  const searchInput = Input.use({});
  const searchText = searchInput.value.trim();
  const searching = !!searchText;
  const search = companyApi.handleSearchEmployeesAndContacts<Contact>({ name: searchText });
  const registered = contactApi.handleGetContacts({ type: 'registered' });
  const roots = companyApi.handleGetDepartments({ companyId });

  const contacts = useMemo(() => {
    const list = searching ? (search.data?.contacts ?? []) : (registered.data ?? []);
    return list.map((c) => contactProxy(c)!);
  }, [searching, search.data, registered.data]);

  const employees = useMemo(() => {
    if (!searching) return currentDepartmentId !== null ? (departmentsEmployees[currentDepartmentId] ?? []) : [];
    // a found employee opens under the active company, so only that company's employees are listed
    const activeCompanyId = activeTab?.payload?.companyId ?? null;
    return (search.data?.employees ?? [])
      .filter((e) => activeCompanyId === null || !e.companies?.length || e.companies.some((c) => c.id === activeCompanyId))
      .map((e) => employeeProxy(e)!);
  }, [searching, search.data, activeTab, currentDepartmentId, departmentsEmployees]);

  const storeDepartment = useCallback((departmentId: number, data: Partial<DepartmentData>) => {
    if (data.employees) setEmployees((m) => ({ ...m, [departmentId]: data.employees! }));
    if (data.childrens?.length) setChildrens((m) => ({ ...m, [departmentId]: data.childrens! }));
  }, []);

  const setCurrentDepartment = useCallback((departmentId: number | null | undefined) => {
    if (departmentId) setCurrentDepartmentId(departmentId);
  }, []);

  const pagers = useRef(new Map<number, () => void>());
  const registerPager = useCallback((departmentId: number, next: (() => void) | null) => {
    if (next) pagers.current.set(departmentId, next);
    else pagers.current.delete(departmentId);
  }, []);
  const currentRef = useRef(currentDepartmentId);
  currentRef.current = currentDepartmentId;
  const getNextPage = useCallback((kind: 'employee') => {
    if (kind !== 'employee' || currentRef.current === null) return;
    pagers.current.get(currentRef.current)?.();
  }, []);

  const getDepartments = useCallback(
    ({ companyId: id }: { companyId: number }) => {
      setChosenCompanyId(id);
      const tab = tabs.find((t) => t.payload?.companyId === id);
      if (tab) setChosenTabId(tab.id);
    },
    [tabs],
  );

  return {
    tabs,
    activeTab,
    searchInput,
    searchText,
    searching,
    contacts,
    employees,
    departments: companyId ? (roots.data ?? []) : [],
    departmentChildrens,
    departmentsEmployees,
    currentDepartmentId,
    companyId,
    getDepartments,
    getDepartmentChildrens: setCurrentDepartment,
    getEmployees: setCurrentDepartment,
    setCurrentDepartment,
    storeDepartment,
    registerPager,
    getNextPage,
  };
}
