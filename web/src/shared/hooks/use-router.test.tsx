import { render } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { useRouter } from './use-router';

describe('useRouter', () => {
  it.each([
    ['/chats/all/42', '/chats/:tab/:chat_id', { chat_id: '42' }, '42'],
    ['/company/5/department/9/', '/company/:company_id/department/:department_id/', { company_id: '5', department_id: '9' }, ''],
  ])('%s', (path, pattern, params, lastPath) => {
    let seen: ReturnType<typeof useRouter> | undefined;
    const Probe = () => {
      seen = useRouter();
      return null;
    };
    render(
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path={pattern} element={<Probe />} />
        </Routes>
      </MemoryRouter>,
    );
    expect(seen!.params).toMatchObject(params);
    expect(seen!.pathname).toBe(path);
    expect(seen!.lastPath).toBe(lastPath);
  });
});
