// What the chat model reads of the core: the viewer of this window and the date and text helpers.
export { viewerAccess } from '@/entities/viewer';
export { momentLocalZone, dateConverter, getEnding, getRandomString } from '@/shared/lib/helpers';
