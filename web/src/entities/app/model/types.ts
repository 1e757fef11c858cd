export type PhotoAndVideoSwiperItemsType = {
  id: number | string;
  name?: string;
  /** A server path of the file, or a local object address. */
  url: string;
};

export type PhotoAndVideoSwiperType<TMessage = unknown> = {
  message?: TMessage;
  type: 'img' | 'video';
  startIndex: number;
  items: PhotoAndVideoSwiperItemsType[];
  /** Pictures about to be sent: turns on editing. */
  update?: boolean;
};
