import type { Employee } from '@/entities/company';
import type { User } from '@/entities/user';
import { useZustand, type UseZustandTypes } from '@/shared/lib/store';

export type PrivateProfileInput = { user: User } | { employee: Employee };

type Store = {
  /** the create dialog of the chats page */
  createChat: boolean;
  /** the add-members dialog of the route's chat */
  addMembers: boolean;
  /** the group profile of the route's chat */
  groupProfile: boolean;
  /** the owner's edit dialog of the route's chat */
  editChat: boolean;
  /** the person whose private profile is open */
  privateProfile: PrivateProfileInput | null;
  /** what the edit dialog held when its save failed, to show again */
  /** what a failed save of the edit dialog had typed, for that one chat */
  editDraft: { chatId: number; name: string; description: string } | null;
};

/** Flags that open the chat dialogs; any screen sets them, the dialogs under the chats page read them. */
export const chatDialogsStore = useZustand<Store>({
  keys: ['createChat', 'addMembers', 'groupProfile', 'editChat', 'privateProfile', 'editDraft'],
  default: { createChat: false, addMembers: false, groupProfile: false, editChat: false, privateProfile: null, editDraft: null },
});

export type ChatDialogsStoreTypes = UseZustandTypes.StoreTypes<Store>;

/** The dialogs an address may open with `?dialog=`. */
export const dialogFlags = ['createChat', 'addMembers', 'groupProfile', 'editChat'] as const;
export type DialogFlag = (typeof dialogFlags)[number];

export const openChatDialog = (flag: DialogFlag) => chatDialogsStore.setStateOutsideComponent({ [flag]: true });
export const openPrivateProfile = (input: PrivateProfileInput) =>
  chatDialogsStore.setStateOutsideComponent({ privateProfile: input });
