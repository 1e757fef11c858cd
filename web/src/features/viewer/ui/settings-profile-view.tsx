import { getEnding } from '@/shared/lib/helpers';
import { Icons, Input, Title, type InputTypes } from '@/shared/ui';
import styles from './profile.module.css';

export type SettingsProfileViewProps = {
  firstName: InputTypes.UseReturnedType;
  lastName: InputTypes.UseReturnedType;
  about: InputTypes.UseReturnedType;
  nickname: InputTypes.UseReturnedType;
  birth: InputTypes.UseReturnedType;
  today: string;
  back: () => void;
};

const ABOUT_MAX = 100;

function Section({ title, subtitle, children }: { title: string; subtitle?: string; children: React.ReactNode }) {
  return (
    <section className={styles.section} aria-label={title}>
      <Title variant="H3S" textWrap>
        {title}
      </Title>
      {subtitle && (
        <Title variant="H4M" primary={false} textWrap>
          {subtitle}
        </Title>
      )}
      {children}
    </section>
  );
}

/** The profile editor: every field saves itself when the user clicks away from it. */
export function SettingsProfileView({ firstName, lastName, about, nickname, birth, today, back }: SettingsProfileViewProps) {
  const left = ABOUT_MAX - about.value.length;
  return (
    <div className={styles.editor} data-testid="profile-settings">
      <button className={styles.back} onClick={back}>
        <Icons variant="arrow-left" />
        Вернуться в Профиль
      </button>
      <Section title="Введите имя и фамилию" subtitle="Они будут отображаться другим пользователям приложения">
        <Input {...firstName} placeholder="Имя" aria-label="Имя" maxLength={20} clearIcon />
        <Input {...lastName} placeholder="Фамилия" aria-label="Фамилия" maxLength={20} clearIcon />
      </Section>
      <Section title="Расскажите немного о себе" subtitle="Эту информацию будут видеть другие пользователи">
        <Input {...about} placeholder="О себе" aria-label="О себе" rows={2} maxLength={ABOUT_MAX} clearIcon />
        <span className={styles.hint}>{`Осталось ${left} ${getEnding(left, ['символ', 'символа', 'символов'])}`}</span>
      </Section>
      <Section title="Введите никнейм" subtitle="Уникальный идентификатор, по которому вас можно найти">
        <Input {...nickname} placeholder="nickname" aria-label="nickname" prefix="@" maxLength={20} clearIcon />
        <span className={styles.hint}>
          Можно использовать символы a-z, 0-9 и подчёркивания. Минимальная длина − 5 символов, максимальная − 20.
        </span>
      </Section>
      <Section title="Укажите дату рождения">
        <Input {...birth} type="date" min="1900-01-01" max={today} placeholder="ДД.ММ.ГГГГ" aria-label="Дата рождения" />
      </Section>
    </div>
  );
}
