import { Box, Title } from '@/shared/ui';

export default function TasksPage() {
  return (
    <Box.Animated
      transition={{ duration: 0.1 }}
      style={{ display: 'flex', flex: 1, width: '100%', height: '100%', alignItems: 'center', justifyContent: 'center' }}
    >
      <Title variant="H3M" textAlign="center" width="auto">
        Раздел находится в разработке
      </Title>
    </Box.Animated>
  );
}
