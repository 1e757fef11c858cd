import { lazy } from 'react';

// The profiles come with the contacts page's own code.
export const ContactProfile = lazy(() => import('./index').then((m) => ({ default: m.ContactProfile })));
export const EmployeeProfile = lazy(() => import('./index').then((m) => ({ default: m.EmployeeProfile })));
