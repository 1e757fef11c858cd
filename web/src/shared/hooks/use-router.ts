import { useLocation, useNavigate, useParams } from 'react-router';

export type RouterParams = {
  chat_id?: string;
  contact_id?: string;
  user_id?: string;
  employee_id?: string;
  company_id?: string;
  department_id?: string;
  call_data?: string;
};

export function useRouter() {
  const navigate = useNavigate();
  const params = useParams() as RouterParams;
  const { pathname } = useLocation();
  const lastPath = pathname.slice(pathname.lastIndexOf('/') + 1);
  return { navigate, params, pathname, lastPath };
}

export default useRouter;
