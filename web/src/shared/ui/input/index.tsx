import BaseInput from './input';
import { useInput } from './use-input';
import { Phone } from './phone';
import { Textarea } from './textarea';

const Input = Object.assign(BaseInput, { use: useInput, Phone, Textarea });

export default Input;
