/** Placeholder of the sign-in screen. */
export function SignIn() {
  return (
    <div style={{ display: 'flex', height: '100vh', alignItems: 'center', justifyContent: 'center' }}>
      <button type="button" data-testid="sign-in">
        Войти
      </button>
    </div>
  );
}
