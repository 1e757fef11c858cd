import moment from 'moment';
import {
  chunkString,
  dateConverter,
  debounce,
  getEnding,
  getRandomInt,
  getRandomString,
  getUniqueArr,
  objectToFormData,
  regex,
  secondsToHms,
  sizeConverter,
  timeConverter,
  updatePhone,
} from '.';

describe('duration formatters', () => {
  it.each([
    [3725, false, true, '02:05'],
    [3725, true, true, '01:02:05'],
    [59, false, false, '59'],
    [0, false, true, '00:00'],
    [36000, true, true, '10:00:00'],
  ])('secondsToHms(%d, %s, %s) = %s', (sec, h, m, out) => {
    expect(secondsToHms(sec, h, m)).toBe(out);
  });

  it.each([
    [65, '01:05'],
    [1799, '29:59'],
    [1800, '00:30:00'],
    [3725.9, '01:02:05'],
    [86400 + 65, '00:01:05'],
    [0, '00:00'],
    [NaN, '00:00'],
    [-5, '00:00'],
  ])('timeConverter(%d) = %s', (sec, out) => {
    expect(timeConverter(sec)).toBe(out);
  });
});

describe('sizeConverter', () => {
  it.each([
    [0, true, '0 B'],
    [999, true, '999 B'],
    [1000, true, '1.0 kB'],
    [1536, true, '1.5 kB'],
    [999950, true, '1.0 MB'],
    [6291456, true, '6.3 MB'],
    [1023, false, '1023 B'],
    [1024, false, '1.0 KiB'],
    [1024 ** 3 * 1.5, false, '1.5 GiB'],
    [1e30, true, '1000000.0 YB'],
  ])('%d (si %s) = %s', (bytes, si, out) => {
    expect(sizeConverter(bytes, si)).toBe(out);
  });
});

describe('getEnding', () => {
  const forms = ['файл', 'файла', 'файлов'];
  it.each([
    [1, 'файл'], [2, 'файла'], [4, 'файла'], [5, 'файлов'], [0, 'файлов'], [11, 'файлов'], [12, 'файлов'],
    [14, 'файлов'], [21, 'файл'], [22, 'файла'], [100, 'файлов'], [101, 'файл'], [111, 'файлов'],
    [112, 'файлов'], [1001, 'файл'], [1.5, 'файлов'], [-1, 'файлов'],
  ])('%d %s', (n, out) => {
    expect(getEnding(n, forms)).toBe(out);
  });
});

describe('dateConverter', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    // Midday, so "this morning" and "tomorrow" stay on their own days whatever the machine's zone.
    vi.setSystemTime(moment('2024-06-12T12:00:00').toDate());
  });
  afterEach(() => vi.useRealTimers());

  const utc = (local: string) => moment(local).utc().format('YYYY-MM-DD HH:mm:ss');

  it.each([
    ['this morning', utc('2024-06-12T08:05:00'), false, '8:05'],
    ['only time of an old date', utc('2020-01-01T23:59:00'), true, '23:59'],
    ['three days ago', utc('2024-06-09T10:00:00'), false, 'вс'],
    ['tomorrow', utc('2024-06-13T10:00:00'), false, 'чт'],
    ['200 days ago', utc('2023-11-25T10:00:00'), false, '25 ноября'],
    ['two years ago', utc('2022-06-12T10:00:00'), false, '12.06.2022'],
  ])('%s', (_, ts, onlyTime, out) => {
    expect(dateConverter(ts, onlyTime)).toBe(out);
  });

  // the time of day of every form a server time comes in, at several UTC offsets, as moment reads it
  it.each([
    ['2026-06-15T09:05:00Z', 0],
    ['2026-06-15T09:05:00.123Z', -180],
    ['2026-06-15 23:59:59', -180],
    ['2026-06-15T01:30:00+03:00', 0],
    ['2026-06-15T01:30:00-0530', 300],
    ['2026-06-15T22:00', -120],
    ['2026-12-31 23:30:00', -60],
    ['2026-02-30 10:00:00', 0],
    ['2026-06-15 24:30:00', 0],
    ['2026-06-15 10:75:00', 0],
    ['2024-02-29 10:00:00', 0],
    ['2026-06-15T09:05:60Z', 0],
    ['2026-06-15T09:05:00.Z', 0],
    ['2026-06-15T09:05:00Zx', 0],
    ['2026-06-15T09:05+0530', 0],
    ['2026-06-15T23:45:00-12:00', -840],
    ['2026-06-15T00:10:00+14:00', 600],
    ['15.06.2026 09:05', 0],
    ['', 0],
  ])('only the time of %s at %i minutes west of UTC', (ts, minutesWest) => {
    const offset = vi.spyOn(Date.prototype, 'getTimezoneOffset').mockReturnValue(minutesWest);
    const viaMoment = moment.utc(ts);
    const expected = viaMoment.isValid() ? viaMoment.utcOffset(-minutesWest).format('H:mm') : '';
    expect(dateConverter(ts, true)).toBe(expected);
    offset.mockRestore();
  });

  // a chat card's date of the server's usual forms is worked out without the library: it must say
  // what the library says, across the day, week and year edges, at several UTC offsets
  describe.each([0, -180, 300, -840, 600])('as the library says it at %i minutes west of UTC', (minutesWest) => {
    const NOW = '2026-06-15T10:00:00Z';
    const byLibrary = (ts: string) => {
      const at = (t?: string) => (t === undefined ? moment.utc(NOW) : moment.utc(t)).utcOffset(-minutesWest).locale('ru');
      const date = at(ts);
      const now = at();
      if (date.isSame(now, 'day')) return date.format('H:mm');
      const diff = now.diff(date, 'seconds');
      if (diff < 604800) return date.format('dd');
      if (diff < 31536000) return date.format('D MMMM');
      return date.format('DD.MM.YYYY');
    };
    beforeEach(() => {
      vi.setSystemTime(new Date(NOW));
      vi.spyOn(Date.prototype, 'getTimezoneOffset').mockReturnValue(minutesWest);
    });
    afterEach(() => vi.restoreAllMocks());
    it.each([
      '2026-06-15T09:59:59Z',
      '2026-06-15 00:00:00',
      '2026-06-14T23:30:00Z',
      '2026-06-15T23:30:00+03:00',
      '2026-06-14T21:15:00.999Z',
      '2026-06-13 18:00:00',
      '2026-06-08T10:00:01Z',
      '2026-06-08T10:00:00Z',
      '2026-06-08T09:59:59.5Z',
      '2026-06-01T10:00:00-0530',
      '2026-01-01 00:00:00',
      '2025-06-15T10:00:01Z',
      '2025-06-15T10:00:00Z',
      '2025-06-14 23:59:59',
      '2019-03-09T07:07:07Z',
      '2026-06-16T10:00:00Z',
      '2026-07-01 12:00:00',
      '2024-02-29 12:00:00',
    ])('%s', (ts) => {
      expect(dateConverter(ts)).toBe(byLibrary(ts));
    });
  });

  it('reads a server time as UTC', () => {
    const label = dateConverter('2024-06-12 09:30:00', true);
    expect(label).toBe(moment.utc('2024-06-12 09:30:00').local().format('H:mm'));
  });
});

describe('random values', () => {
  it('draws letters and digits from the cryptographic source', () => {
    const spy = vi.spyOn(crypto, 'getRandomValues');
    const s = getRandomString(30);
    expect(s).toMatch(/^[A-Za-z0-9]{30}$/);
    expect(spy).toHaveBeenCalled();
    spy.mockRestore();
    expect(getRandomString(0)).toBe('');
  });

  it('skips bytes that would bias the alphabet', () => {
    const spy = vi.spyOn(crypto, 'getRandomValues').mockImplementationOnce((buf) => {
      (buf as Uint8Array).fill(255);
      (buf as Uint8Array)[3] = 61;
      return buf;
    });
    expect(getRandomString(1)).toBe('9');
    spy.mockRestore();
  });

  it('getRandomInt stays within 1..max', () => {
    const seen = new Set<number>();
    for (let i = 0; i < 500; i++) seen.add(getRandomInt(3));
    expect([...seen].sort()).toEqual([1, 2, 3]);
  });
});

describe('objectToFormData', () => {
  it('drops empty fields, keeps false, and sends lists as [] parts', () => {
    const avatar = new File(['x'], 'a.png');
    const body = objectToFormData({ count: 0, empty: '', none: null, off: false, on: true, ids: [4, 5], name: 'N', avatar });
    expect([...body.keys()]).toEqual(['off', 'on', 'ids[]', 'ids[]', 'name', 'avatar']);
    expect(body.get('off')).toBe('0');
    expect(body.get('on')).toBe('1');
    expect(body.getAll('ids[]')).toEqual(['4', '5']);
    expect((body.get('avatar') as File).name).toBe('a.png');
  });
});

describe('chunkString', () => {
  it.each([
    ['x'.repeat(4097), 4096, [4096, 1]],
    ['', 4096, []],
    ['abcdef', 3, [3, 3]],
    ['ab😀cd', 3, [2, 3, 1]],
    ['😀😀', 1, [2, 2]],
  ])('%#', (text, size, lengths) => {
    const pieces = chunkString(text, size);
    expect(pieces.map((p) => p.length)).toEqual(lengths);
    expect(pieces.join('')).toBe(text);
  });

  it('never leaves a lone surrogate', () => {
    const text = 'a' + '😀'.repeat(50);
    for (const size of [1, 2, 3, 7]) {
      for (const piece of chunkString(text, size)) {
        expect(piece).not.toMatch(/^[\uDC00-\uDFFF]|[\uD800-\uDBFF]$/);
      }
    }
  });
});

describe('small helpers', () => {
  it('debounce runs only the last call of a burst', () => {
    vi.useFakeTimers();
    const fn = vi.fn();
    const d = debounce(fn, 1000);
    d(1);
    vi.advanceTimersByTime(500);
    d(2);
    vi.advanceTimersByTime(999);
    expect(fn).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(fn).toHaveBeenCalledExactlyOnceWith(2);
    vi.useRealTimers();
  });

  it.each([
    ['+79991234567', '+7 (999) 123-45-67'],
    ['', ' () --'],
  ])('updatePhone(%j)', (phone, out) => {
    expect(updatePhone(phone)).toBe(out);
  });

  it('getUniqueArr keeps the first of each key', () => {
    expect(getUniqueArr([{ id: 1, n: 'a' }, { id: 2, n: 'b' }, { id: 1, n: 'c' }], 'id').map((i) => i.n)).toEqual(['a', 'b']);
  });

  it.each([
    ['https://www.youtube.com/watch?v=x', true],
    ['youtu.be/abc', true],
    ['http://youtube.com/watch', false],
    ['https://www.youtube.com/', false],
    ['see https://youtu.be/abc', false],
  ])('youTubeUrl %s', (text, ok) => {
    expect(regex.youTubeUrl.test(text)).toBe(ok);
  });

  it('url and emoji patterns', () => {
    expect(regex.url.test('https://example.com/path')).toBe(true);
    expect(regex.url.test('https://localhost')).toBe(false);
    expect('a😀b'.split(regex.emoji)).toEqual(['a', '😀', 'b']);
    expect('x https://a.b/c y'.split(regex.urlHTTPS)).toEqual(['x ', 'https://a.b/c', ' y']);
  });
});
