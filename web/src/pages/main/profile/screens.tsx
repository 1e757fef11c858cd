import { ViewerCompanies } from '@/features/company-binding';
import { ProfileSettings, ViewerProfile } from '@/features/viewer';
import { appService } from '@/entities/app';
import { addresses } from '@/shared/configs/addresses';
import styles from './profile.module.css';

export function ProfileCard() {
  return <ViewerProfile companies={<ViewerCompanies />} />;
}

export function ProfileEditor() {
  return <ProfileSettings />;
}

/** A path is the operator's page under the API base; a full address is used as it is. */
export function policyUrl(setting = addresses.privacyPolicy, base = appService.getUrls().backBaseURL): string {
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(setting)) return setting;
  return `${base.replace(/\/+$/, '')}/${setting.replace(/^\/+/, '')}`;
}

export function PolicyFrame() {
  return <iframe className={styles.policy} src={policyUrl()} title="Политика конфиденциальности" />;
}
