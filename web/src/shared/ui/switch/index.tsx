import ReactSwitch, { type ReactSwitchProps } from 'react-switch';

export type SwitchProps = Omit<ReactSwitchProps, 'onChange'> & {
  onChange?: (checked: boolean) => void;
};

function Switch({ checked, onChange, checkedIcon = false, uncheckedIcon = false, ...rest }: SwitchProps) {
  return (
    <ReactSwitch
      checked={checked}
      onChange={(next) => onChange?.(next)}
      onColor="#7B57C8"
      offColor="#DDE4EF"
      checkedIcon={checkedIcon}
      uncheckedIcon={uncheckedIcon}
      height={24}
      width={44}
      handleDiameter={20}
      activeBoxShadow="0 0 2px 3px rgba(123, 87, 200, 0.35)"
      {...rest}
    />
  );
}

export default Switch;
