export { messageApi, MessageApi, messageQueries, messageActions } from './model/api';
export type { FailedSendInput, SendTextInput, SendFileInput, ForwardInput, EditInput, DeleteInput, ReadInput, GetMessagesInput } from './model/api';
export { messageStore } from './model/store';
export { chatBotBase } from './model/chat-gpt';
export type { ChatGptLine, ChatGptHistory, ChatGptAnswer } from './model/chat-gpt';
export type { MessageStoreTypes } from './model/store';
export { messageGateway } from './model/gateway';
export { messageProxy } from './lib/proxy';
export { messageService, MessageService, shouldNotify } from './lib/service';
export { mockMessage, messageKey, isLocalId } from './lib/mock';
export { failedSends, keepFailedSends, restoreFailedSends } from './lib/failed-sends';
export type { FailedChange } from './lib/failed-sends';
export { persistFailedSends, storedFailedSends, FAILED_SENDS_STORAGE } from './lib/failed-store';
export { typingChanged, typingLine } from './lib/typing';
export { messages_limit, messageDictionaries, messageKeys, typingDelays } from './lib/constants';
export type {
  Message,
  MessageProxy,
  MessageType,
  MediaContentType,
  File,
  ForwardMessages,
  PickedFile,
  FilesToSend,
  FilesToSendKind,
  MessageWithChatGpt,
  DownloadFile,
} from './model/types';
export { parkedMessages } from './lib/parked';
export { readMarks } from './lib/read-marks';
export { useMessagesScroll, wheelStep, barOf, dragShare } from './lib/use-messages-scroll';
export { useFileUploader, sortByKind, kindOfFile, releaseItem, videoPreview } from './lib/use-file-uploader';
export { TEXT_PIECE, textPieces, wordBeforeCursor, mentionCandidates, insertMention, forwardTitle, forwardSubtitle } from './lib/composer';
export { voiceStep, VOICE_HOLD_MS, VOICE_LOCK_HEIGHT } from './lib/voice-machine';
export type { VoiceEvent, VoiceGesture, VoiceAction, VoiceStep } from './lib/voice-machine';
export { MAX_UPLOAD_SIZE, MAX_FILES_PER_REQUEST, batches, limitText, oversizedFiles } from './lib/upload-limit';
export type { FileUploaderResult, FileUploaderOptions } from './lib/use-file-uploader';
export { MessagesListView } from './ui/messages-list-view';
export type { FetchingState, MessagesListViewProps } from './ui/messages-list-view';
export { MessageView, SystemMessage, Info, LinkInfo, NarrowListContext, sameBubble } from './ui/message-view';
export type { MessageViewProps, InfoProps } from './ui/message-view';
export { MessageMenuView } from './ui/message-menu-view';
export type { MessageMenuViewProps } from './ui/message-menu-view';
export { MessageMenuActions, replyHeaderLine, pictureBox, videoBox, tickOf, DELETED_TEXT, EDIT_WINDOW_SECONDS } from './lib/bubble';
export type { MenuItem, MenuItemId, MenuInput, TickState } from './lib/bubble';
export { openableLink, mixesScripts, withoutBidiControls, bidiControlsShown } from './lib/links';
export type { OpenableLink } from './lib/links';
export { previewWords, fetchLinkPreviews, previewImageToFetch, isPrivateHost, linkPreviewBase } from './lib/link-preview';
export type { LinkPreview } from './lib/link-preview';
export { FilesToSendModalView, countFiles } from './ui/files-to-send-view';
export { MessageInputView } from './ui/message-input-view';
export type { MessageInputViewProps } from './ui/message-input-view';
export { VoiceButton } from './ui/voice-button';
export type { VoiceButtonProps } from './ui/voice-button';
export type { FilesToSendModalViewProps } from './ui/files-to-send-view';
export { SearchMessagesView, resultDay } from './ui/search-messages-view';
export type { SearchMessagesViewProps } from './ui/search-messages-view';
export { ForwardMessagesModalView } from './ui/forward-messages-modal-view';
export type { ForwardMessagesModalViewProps } from './ui/forward-messages-modal-view';
export { literalMatches, splitByMatches } from './lib/highlight';
export type { TextPiece, TextChunk } from './lib/highlight';
export { searchResults } from './lib/search-results';
