import { describe, expect, it } from 'vitest';
import { newPage, useBrowser } from './browser';
import { unreachableControls } from './person';

// The reach check judges every screen of the layout check: what it lets pass a person must be able to press, and
// what it flags must really be out of a person's reach. Small pages that show each rule.
const suite = useBrowser();

const DIALOG = 'position:fixed;inset:0;display:flex;justify-content:center;background:#ccc8';
const BOX = 'width:300px;max-height:200px;overflow-y:auto;background:#fff';

describe('the reach check', () => {
  it.each([
    {
      what: 'a disabled button in view: deaf to the pointer on purpose, not covered',
      html: `<div style="padding:20px"><button disabled style="pointer-events:none;width:120px;height:40px">Написать</button></div>`,
      faults: [],
    },
    {
      what: 'a disabled button under an overlay',
      html: `<button disabled style="pointer-events:none;width:120px;height:40px">Написать</button>
        <div style="position:fixed;inset:0;background:#0003"></div>`,
      faults: ['Написать'],
    },
    {
      what: 'a tab of a sideways row that lies below the lower edge of a dialog scrolling down',
      html: `<div style="${DIALOG}"><div role="dialog" style="${BOX}"><div style="height:260px"></div>
        <div style="display:flex;overflow-x:auto;width:300px"><button style="flex:none;width:200px;height:40px">Фото</button><button style="flex:none;width:200px;height:40px">Видео</button></div>
        </div></div>`,
      faults: [],
    },
    {
      what: 'a button whose centre lies right on the lower edge of a dialog scrolling down',
      html: `<div style="${DIALOG}"><div role="dialog" style="${BOX}"><div style="height:180px"></div>
        <button style="width:120px;height:40px">Завершить сеанс</button></div></div>`,
      faults: [],
    },
    {
      what: 'a button whose centre lies right on the right edge of a row scrolling sideways',
      html: `<div style="display:flex;overflow-x:auto;width:300px"><div style="flex:none;width:260px"></div>
        <button style="flex:none;width:80px;height:40px">Видео</button></div>`,
      faults: [],
    },
    {
      what: 'tabs of a sideways row squeezed to no height: scrolling sideways never brings them back',
      html: `<div style="display:flex;flex-direction:column;height:200px;width:300px;overflow-y:auto">
        <div style="display:flex;overflow-x:auto;overflow-y:hidden;height:0;flex:none"><button style="flex:none;width:200px;height:40px">Личные</button><button style="flex:none;width:250px;height:40px">Компания</button></div>
        <div style="height:180px;flex:none;background:#eee">список</div></div>`,
      faults: ['Личные', 'Компания'],
    },
  ])('$what', async ({ html, faults }) => {
    const { context, page } = await newPage(suite.browser(), { viewport: { width: 450, height: 470 } });
    await page.setContent(`<body style="margin:0">${html}</body>`);
    const found = await unreachableControls(page);
    await context.close();
    expect(found.map((f) => f.what)).toEqual(faults);
  });
});
