import { Fragment, useEffect, useState, type ReactNode } from 'react';
import Linkify from 'linkify-react';
import 'linkify-plugin-mention';
import type { IntermediateRepresentation } from 'linkifyjs';
import Title, { EmojiText } from '@/shared/ui/title';
import { regex } from '@/shared/lib/helpers';
import { userProxy, type User } from '@/entities/user';
import { employeeProxy, type Employee } from '@/entities/company';
import type { ChatProxy } from '@/entities/chat';
import { fetchLinkPreviews, fetchPreviewImage, previewImageToFetch, previewWords, type LinkPreview } from '../../lib/link-preview';
import type { MessageProxy } from '../../model/types';
import { openLink } from './links';
import { openableLink } from '../../lib/links';
import styles from './message-view.module.css';

export type OpenProfile = (who: { user?: unknown; employee?: unknown }) => void;

const UNKNOWN = 'Неопределенно';
const NBSP = '\u00A0';

/** The picture of a card, fetched once through the host; none in a browser or when refused. */
function usePreviewImage(preview: LinkPreview | undefined): string | null {
  const [src, setSrc] = useState<string | null>(null);
  const url = previewImageToFetch(preview);
  useEffect(() => {
    if (!url) return undefined;
    let live = true;
    let made: string | null = null;
    void fetchPreviewImage(url).then((local) => {
      made = local;
      if (live) setSrc(local);
      else if (local) URL.revokeObjectURL(local);
    });
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [url]);
  return src;
}

export type LinkInfoProps = { content: string; preview?: LinkPreview; children?: ReactNode };

/**
 * A link as a card: the address it opens and, when the service knew it, the site, title, description and
 * picture. Only a web address is a card; anything else is its text.
 */
export function LinkInfo({ content, preview, children }: LinkInfoProps) {
  const image = usePreviewImage(preview);
  const link = openableLink(content);
  const youTube = regex.youTubeUrl.test(content);
  if (!link) return <>{children ?? content}</>;
  return (
    <span
      className={styles.linkCard}
      role="link"
      tabIndex={0}
      data-testid="link-card"
      onClick={(e) => {
        e.stopPropagation();
        openLink(content);
      }}
      onKeyDown={(e) => {
        if (e.key === 'Enter') openLink(content);
      }}
    >
      <span className={styles.linkText}>{link.text}</span>
      {preview && (
        <span className={styles.preview} data-testid="link-preview">
          <span className={styles.previewRow}>
            <span className={styles.previewTexts}>
              <Title variant="H2" textWrap>{preview.siteName || UNKNOWN}</Title>
              <Title variant="H3S" textWrap>{preview.title || UNKNOWN}</Title>
              <Title variant="Body14" textWrap>{preview.description || UNKNOWN}</Title>
            </span>
            {image && !youTube && <img className={styles.previewSmall} src={image} alt="" />}
          </span>
          {image && youTube && <img className={styles.previewWide} src={image} alt="" />}
        </span>
      )}
    </span>
  );
}

type Person = { user?: unknown; employee?: unknown };

/** The chat's member whose nickname the mention names, as a user or an employee. */
function findMention(chat: ChatProxy, mention: string): Person | null {
  const name = mention.startsWith('@') ? mention : `@${mention}`;
  const user = (chat.members ?? []).find((m: User) => m.nickname && `@${m.nickname}` === name);
  const employee = (chat.employee_members ?? []).find((m: Employee) => m.nickname && `@${m.nickname}` === name);
  if (!user && !employee) return null;
  return { user: user ? userProxy(user) : undefined, employee: employee ? employeeProxy(employee) : undefined };
}

type RenderCtx = { chat: ChatProxy; previews: LinkPreview[]; openChatProfileModal?: OpenProfile };

function linkOptions({ chat, previews, openChatProfileModal }: RenderCtx) {
  let n = 0;
  return {
    render: {
      url: ({ attributes, content }: IntermediateRepresentation) => {
        // a word without its scheme ("evil.com") is only text: a card must open what it shows
        if (!openableLink(content)) return <Fragment key={`t${n++}`}>{content}</Fragment>;
        const href = String(attributes.href ?? content);
        const preview = previews.find((p) => p.fullUrl === href || p.fullUrl === content);
        return <LinkInfo key={`l${n++}`} content={content} preview={preview} />;
      },
      // an address of mail is only text here: nothing in a message navigates the page
      email: ({ content }: IntermediateRepresentation) => <Fragment key={`e${n++}`}>{content}</Fragment>,
      mention: ({ content }: IntermediateRepresentation) => {
        const who = findMention(chat, content);
        const key = `m${n++}`;
        if (!who) return <Fragment key={key}>{content + NBSP}</Fragment>;
        return (
          <Fragment key={key}>
            <span
              className={styles.mention}
              data-testid="mention"
              onClick={(e) => {
                e.stopPropagation();
                openChatProfileModal?.(who);
              }}
            >
              {content}
            </span>
            {NBSP}
          </Fragment>
        );
      },
    },
  };
}

/**
 * What one text block holds: emoji as pictures, each other piece once, through the link renderer when
 * it holds "@"; a single piece of plain text as it is. A plain call, not a component: a page of bubbles
 * makes fewer fibers.
 */
function blockContent(part: string, ctx: RenderCtx, info?: ReactNode): ReactNode {
  const pieces = part.split(regex.emoji);
  // one piece of plain text and no time: the text itself is the only child
  if (pieces.length === 1 && !info && !part.includes('@')) return part;
  // one children array, not an array beside other children: no fragment fiber
  const children: ReactNode[] = [];
  pieces.forEach((piece, i) => {
    if (!piece) return;
    if (i % 2 === 1) children.push(<EmojiText key={i} text={piece} />);
    else if (piece.includes('@'))
      children.push(
        <Linkify key={i} as={Fragment} options={linkOptions(ctx)}>
          {piece}
        </Linkify>,
      );
    else children.push(piece);
  });
  if (info) children.push(info);
  return children;
}

/** Previews are asked once per mounted text, for the text it was mounted with. */
function usePreviews(text: string): LinkPreview[] {
  const [previews, setPreviews] = useState<LinkPreview[]>([]);
  useEffect(() => {
    let live = true;
    // an empty answer draws nothing again
    void fetchLinkPreviews(text).then((list) => live && list.length > 0 && setPreviews(list));
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return previews;
}

/** A link the preview service may know; every one holds "://", which most texts do not. */
const mayPreview = (text: string | undefined): text is string => !!text && text.includes('://') && previewWords(text).length > 0;

export type TextMessageProps = {
  message: MessageProxy;
  chat: ChatProxy;
  openChatProfileModal?: OpenProfile;
  info?: ReactNode;
  text?: string;
  /** the classes of the text's box, when it is the bubble itself */
  className?: string;
  /** the bubble is marked as selected */
  active?: boolean;
};

const NO_PREVIEWS: LinkPreview[] = [];

function textBody({ chat, openChatProfileModal, info, className, active }: TextMessageProps, text: string | undefined, previews: LinkPreview[]) {
  const ctx: RenderCtx = { chat, previews, openChatProfileModal };
  const parts = (text ?? '').split(regex.urlHTTPS);
  // the time floats at the end of the text when a text block ends it, else it follows the last card
  const last = parts.reduce((at, p, i) => (p ? i : at), -1);
  const lastText = last % 2 === 0 ? last : -1;
  let content: ReactNode;
  if (parts.length === 1) {
    // most texts are one block and no link: it needs no box of its own inside the text's
    content = parts[0] ? blockContent(parts[0], ctx, info) : info;
  } else {
    const children: ReactNode[] = [];
    parts.forEach((part, i) => {
      if (i % 2 === 1)
        children.push(
          <Linkify key={i} as={Fragment} options={linkOptions(ctx)}>
            {part}
          </Linkify>,
        );
      else if (part)
        children.push(
          <span key={i} className={styles.textBlock}>
            {blockContent(part, ctx, i === lastText ? info : null)}
          </span>,
        );
    });
    if (lastText < 0 && info) children.push(info);
    // a single child keeps no array
    content = children.length === 1 ? children[0] : children;
  }
  return (
    <div className={className ?? styles.text} data-testid="message-text" data-active={active || undefined}>
      {content}
    </div>
  );
}

/** The text of a bubble that has links: it alone holds the previews' state. */
function PreviewedText(p: TextMessageProps & { text: string }) {
  return textBody(p, p.text, usePreviews(p.text));
}

/**
 * A text with its links as cards, its mentions and emoji; the time floats at the end of the last block.
 * No hooks of its own, so a bubble may call it as a plain function; only a text with links mounts a part
 * that asks for previews.
 */
export function TextMessage(p: TextMessageProps) {
  const text = p.text ?? p.message.text;
  return mayPreview(text) ? <PreviewedText {...p} text={text} /> : textBody(p, text, NO_PREVIEWS);
}
