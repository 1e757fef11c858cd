import { createElement, use } from 'react';

// The profiles come with the contacts page's own code; once it is loaded they render at once.
type Page = typeof import('./index');
let page: Page | undefined;
let loading: Promise<Page> | undefined;
const load = () =>
  (loading ??= import('./index').then(
    (m) => (page = m),
    (e) => {
      loading = undefined; // a failed fetch may be tried again
      throw e;
    },
  ));

export function ContactProfile() {
  const m = page ?? use(load());
  return createElement(m.ContactProfile);
}

export function EmployeeProfile() {
  const m = page ?? use(load());
  return createElement(m.EmployeeProfile);
}
