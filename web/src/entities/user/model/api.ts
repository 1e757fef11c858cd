import { axiosClient } from '@/shared/lib/axios-client';
import type { CheckExistsAnswer, CheckIdentifierAnswer } from './types';

/** Availability checks: plain calls, not cached; the answers carry their fields at the top level. */
export const userApi = {
  handleCheckNickname() {
    return async ({ nickname }: { nickname: string }): Promise<CheckExistsAnswer> =>
      (await axiosClient.get('/api/v2/users/check-nickname', { params: { nickname } })).data;
  },
  handleCheckEmail() {
    return async ({ email }: { email: string }): Promise<CheckIdentifierAnswer> =>
      (await axiosClient.get('/api/v2/check-identifier', { params: { identifier: email } })).data;
  },
  handleCheckPhone() {
    return async ({ phone }: { phone: string }): Promise<CheckIdentifierAnswer> =>
      (await axiosClient.get('/api/v2/check-identifier', { params: { identifier: phone } })).data;
  },
};
