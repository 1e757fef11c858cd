import { ContactsListView, type UseContactsReturnType } from '@/entities/contact';
import { useRouter } from '@/shared/hooks/use-router';

/** The list beside the profiles: a card opens its profile in the pane. */
export function ContactsList({ tabsAndLists }: { tabsAndLists: UseContactsReturnType }) {
  const { navigate, params } = useRouter();
  const companyId = tabsAndLists.activeTab?.payload?.companyId ?? tabsAndLists.companyId;
  return (
    <ContactsListView
      tabsAndLists={tabsAndLists}
      activeUserId={params.contact_id ? Number(params.contact_id) : params.employee_id ? Number(params.employee_id) : null}
      clickContact={(contact) => {
        if (contact.user) navigate(`/contacts/personal/contact/${contact.id}/user/${contact.user.id}`);
      }}
      clickEmployee={(employee) => {
        const departmentId = employee.departments?.[0]?.id;
        if (companyId && departmentId) navigate(`/contacts/company/${companyId}/department/${departmentId}/employee/${employee.id}`);
      }}
    />
  );
}
