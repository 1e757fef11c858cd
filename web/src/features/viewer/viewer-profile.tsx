import { useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { userProxy, type User } from '@/entities/user';
import { viewerApi, viewerProxy } from '@/entities/viewer';
import { Modal } from '@/shared/ui';
import { failureText } from './lib/errors';
import { useImagePicker } from './lib/use-image-picker';
import { ViewerProfileView } from './ui/viewer-profile-view';

type Chosen = { img: string; file: File };

/** The viewer's card: picture, details and, given by the page, the companies part. */
export function ViewerProfile({ companies }: { companies?: ReactNode }) {
  const navigate = useNavigate();
  const { data: profile } = viewerApi.handleGetViewer();
  const upload = viewerApi.handleAddAvatar();
  const [failure, setFailure] = useState('');

  const send = async (file: Blob) => {
    if (!file.size) return; // an empty photo uploads nothing
    setFailure('');
    try {
      await upload.mutateAsync(file);
    } catch (e) {
      setFailure(failureText(e, 'Не удалось загрузить аватар'));
    }
  };

  const confirm = Modal.useConfirm<Chosen>((yes, chosen) => {
    if (chosen) {
      if (yes) void send(chosen.file).finally(() => URL.revokeObjectURL(chosen.img));
      else URL.revokeObjectURL(chosen.img);
    }
  });
  const picker = useImagePicker((file) => confirm.open({ img: URL.createObjectURL(file), file }));

  const viewer = viewerProxy(profile?.user);
  return (
    <>
      <ViewerProfileView
        user={userProxy(profile?.user as User | undefined)}
        fullName={viewer?.full_name ?? ''}
        avatar={profile?.user.avatar}
        uploading={upload.isPending}
        failure={failure}
        selectFile={picker.open}
        getScreenshot={(_data, file) => void send(file)}
        edit={() => navigate('/profile/info_settings')}
        companies={companies}
      />
      {picker.input}
      <Modal.Confirm {...confirm} title="Установить аватар" okText="Установить" closeText="Отмена" />
    </>
  );
}
