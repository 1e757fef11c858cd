import { viewerApi } from '@/entities/viewer';
import { Placeholder } from '@/pages/placeholder';

export default function ProfilePage() {
  // the profile screen is still to come; until then it names who is signed in
  const { data: profile } = viewerApi.handleGetViewer();
  return (
    <Placeholder title="Профиль">
      {profile?.user?.nickname && <p data-testid="profile-nickname">{profile.user.nickname}</p>}
    </Placeholder>
  );
}
