import { useEffect, useState } from 'react';
import { Button, Card, Collapse, LoadingIndicator } from '@/shared/ui';
import type { CardListItem, CardListSelected } from '@/shared/ui/card/types';
import { useDepartment, type DepartmentData } from '../lib/use-department';
import type { Department, EmployeeProxy } from '../model/types';
import styles from './departments.module.css';

/** What the tree needs of the directory hook. */
export type DepartmentsTreeSource = {
  companyId: number | null;
  /** the department opened last */
  setCurrentDepartment?: (departmentId: number) => void;
  /** the tree hands back what it loaded, department by department */
  storeDepartment?: (departmentId: number, data: Partial<DepartmentData>) => void;
  /** how to load the next page of a department's employees, while it is shown */
  registerPager?: (departmentId: number, next: (() => void) | null) => void;
};

export type DepartmentsThreeViewTypes = {
  departments: Department[];
  tabsAndLists: DepartmentsTreeSource;
  activeUserId?: number | string | null;
  updEmployee: (employees: EmployeeProxy[]) => CardListItem[];
  padding?: number;
  selectedUsers?: CardListSelected;
};

function DepartmentNode({ department, ...props }: Omit<DepartmentsThreeViewTypes, 'departments'> & { department: Department }) {
  const { tabsAndLists, activeUserId, updEmployee, padding = 12, selectedUsers } = props;
  const [opened, setOpened] = useState(false);
  const node = useDepartment({
    companyId: tabsAndLists.companyId,
    departmentId: department.id,
    opened,
    report: tabsAndLists.storeDepartment,
  });
  const items = updEmployee(node.employees);
  const register = tabsAndLists.registerPager;
  useEffect(() => {
    register?.(department.id, node.nextEmployeesPage);
  });
  useEffect(() => () => register?.(department.id, null), [register, department.id]);
  return (
    <div data-testid="department" data-department-id={department.id}>
      <Collapse
        title={department.name ?? ''}
        // the arrow keeps the same distance from the right edge as the names keep from the left
        headerStyle={{ paddingLeft: padding, paddingRight: 12 }}
        childStyle={{ paddingLeft: padding }}
        openClose={(isOpen) => {
          if (!isOpen) return;
          setOpened(true);
          tabsAndLists.setCurrentDepartment?.(department.id);
        }}
      >
        {node.loading && <LoadingIndicator visible />}
        {items.length > 0 && (
          <Card.List
            items={items}
            activeItem={activeUserId}
            selected={selectedUsers}
            visibleLastItem={(inView) => inView && node.nextEmployeesPage()}
          />
        )}
        {node.childrens.length > 0 && (
          <DepartmentsThreeView {...props} departments={node.childrens} padding={padding + 4} />
        )}
        {node.hasMoreChildrens && (
          <div className={styles.more} style={{ paddingLeft: padding + 4 }}>
            <Button variant="secondary" height={36} onClick={node.nextChildrensPage}>
              Показать ещё отделы
            </Button>
          </div>
        )}
      </Collapse>
    </div>
  );
}

/** The department tree of a company: every department opens lazily and pages its own employees. */
export function DepartmentsThreeView({ departments, ...props }: DepartmentsThreeViewTypes) {
  return (
    <div className={styles.tree}>
      {departments.map((d) => (
        <DepartmentNode key={d.id} department={d} {...props} />
      ))}
    </div>
  );
}
