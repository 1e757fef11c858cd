import { motion } from '@/shared/lib/motion';
import { chatApi, chatKeys } from '@/entities/chat';
import { companyApi, employeeProxy } from '@/entities/company';
import { EmployeeProfileView } from '@/entities/contact';
import { usePrivateChat } from '@/features/contact';
import { useRouter } from '@/shared/hooks/use-router';

export function EmployeeProfile() {
  const { params, navigate } = useRouter();
  const employeeId = Number(params.employee_id);
  const companyId = Number(params.company_id);
  const { data, isLoading, isError } = companyApi.handleGetEmployee({ employeeId });
  const employee = isError ? null : employeeProxy(data);
  const registered = !!employee?.user && !employee.viewer;
  const { data: chat } = chatApi.handleGetChatWithEmployee({ employeeId: registered ? employeeId : null });
  const createChat = chatApi.handleCreateCompanyChat();

  const privateChat = usePrivateChat({
    chat,
    lookupKey: chatKeys.withEmployee(employeeId),
    create: async () => {
      if (!registered || !companyId) return null;
      const answer = await createChat.mutateAsync({ companyId, body: { employee_ids: [employeeId], is_group: false } });
      return answer.data?.data;
    },
  });

  return (
    <motion.div key={employeeId} initial={{ opacity: 0 }} animate={{ opacity: 1 }} transition={{ duration: 0.2 }} style={{ height: '100%' }}>
      <EmployeeProfileView
        employee={employee}
        loading={isLoading}
        actions={{
          audioCall: () => registered && void privateChat.call(),
          videoCall: () => registered && void privateChat.call(),
          getChat: () => registered && void privateChat.open((c) => navigate(`/chats/company/${companyId}/chat/${c.id}`)),
          // the employee's mute has nothing to act on yet
          mute: () => undefined,
        }}
      />
    </motion.div>
  );
}
