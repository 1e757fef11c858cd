// Dot colours of the presence and the directory statuses; the directory's own table replaces this when it lands.
export const networkStatusColors: Record<string, string> = {
  online: 'var(--status-inoffice)',
  offline: '',
};

export const employeeStatusColors: Record<string, string> = {
  'in office': 'var(--status-inoffice)',
  'home work': 'var(--status-homework)',
  'business trip': 'var(--status-businesstrip)',
  vacation: 'var(--status-vacation)',
  'sick leave': 'var(--status-sickleave)',
  'not available': 'var(--status-notavailable)',
};

export function statusDotColor(networkStatus?: string | null, employeeStatus?: string | null): string {
  if (employeeStatus) return employeeStatusColors[employeeStatus] ?? 'var(--status-notavailable)';
  if (networkStatus === 'online') return networkStatusColors.online;
  return '';
}
