export type TextareaKeyResult = {
  /** pressEnter with the text */
  send?: string;
  /** pressEnterAndCtrl with the text and caret */
  sendWithCtrl?: { text: string; caret: number };
  /** the text with a line break inserted at the caret */
  insert?: { text: string; caret: number };
};

/** What an Enter press in the composer does; Enter never types a line break by itself. */
export function textareaEnter({
  text,
  caret,
  shift,
  ctrl,
  lineBreak,
  canChange,
  maxRows,
}: {
  text: string;
  caret: number;
  shift: boolean;
  ctrl: boolean;
  lineBreak?: boolean;
  canChange: boolean;
  maxRows: number;
}): TextareaKeyResult {
  if (!shift && !ctrl) return { send: text };
  if (!text) return {};
  const result: TextareaKeyResult = { sendWithCtrl: { text, caret } };
  if (lineBreak && canChange && text.split('\n').length <= maxRows) {
    result.insert = { text: text.slice(0, caret) + '\n' + text.slice(caret), caret: caret + 1 };
  }
  return result;
}
