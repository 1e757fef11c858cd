export { bindingApi } from './model/api';
export { ViewerCompanies } from './viewer-companies';
export { AuthAdModal } from './auth-ad-modal';
export type { AccountPayload } from './auth-ad-modal';
export { EmployeeProfileModal } from './employee-profile-modal';
export { BindCompanyView } from './ui/bind-company-view';
export type { BindCompanyViewProps } from './ui/bind-company-view';
