import { useEffect } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { chatService } from '@/entities/chat';
import { AddMembersInChatModal } from './add-members-modal';
import { CreateChatModal } from './create-chat-modal';
import { EditChatModal } from './edit-chat-modal';
import { GroupChatProfileModal } from './group-chat-profile-modal';
import { PrivateChatProfileModal } from './private-chat-profile-modal';
import { chatDialogsStore, dialogFlags, type DialogFlag } from './store';

const byName: Record<string, DialogFlag> = {
  'create-chat': 'createChat',
  'add-members': 'addMembers',
  'group-profile': 'groupProfile',
  'edit-chat': 'editChat',
};

/**
 * The chat dialogs of the chats page. They open by their store flags, or by an address with
 * `?dialog=create-chat` (or add-members, group-profile, edit-chat), which is then taken off.
 */
export function ChatDialogs() {
  const { pathname, search } = useLocation();
  const navigate = useNavigate();
  const chatId = chatService.getOpenChatId(pathname);

  useEffect(() => {
    const params = new URLSearchParams(search);
    const flag = byName[params.get('dialog') ?? ''];
    if (!flag || !dialogFlags.includes(flag)) return;
    chatDialogsStore.setStateOutsideComponent({ [flag]: true });
    params.delete('dialog');
    const rest = params.toString();
    navigate({ pathname, search: rest ? `?${rest}` : '' }, { replace: true });
  }, [search, pathname, navigate]);

  // the dialogs of one chat do not follow the window to another
  useEffect(
    () => () => chatDialogsStore.setStateOutsideComponent({ groupProfile: false, privateProfile: null, editChat: false, addMembers: false }),
    [chatId],
  );

  return (
    <>
      <CreateChatModal />
      <GroupChatProfileModal />
      <PrivateChatProfileModal />
      <AddMembersInChatModal />
      <EditChatModal />
    </>
  );
}
