export default function TasksPage() {
  return (
    <div style={{ display: 'flex', flex: 1, alignItems: 'center', justifyContent: 'center', color: 'var(--text-primary)' }}>
      Раздел находится в разработке
    </div>
  );
}
