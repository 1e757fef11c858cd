// The operator's privacy-policy page, which the client shows in a frame on the profile.
const html = `<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Политика конфиденциальности</title>
<style>body{font:15px/1.5 system-ui,sans-serif;max-width:760px;margin:24px auto;padding:0 16px;color:#1f2430}h1{font-size:22px}</style></head>
<body><h1>Политика конфиденциальности Tolvek</h1>
<p>Мы храним только то, что нужно для работы мессенджера: номер телефона, данные профиля, сообщения и файлы, которые вы отправляете.</p>
<p>Данные передаются по защищённому соединению и не передаются третьим лицам без вашего согласия, кроме случаев, предусмотренных законом.</p>
<p>Вы можете изменить данные профиля или удалить аккаунт в настройках приложения.</p>
</body></html>`;

export const privacyPolicyPage = { bytes: Buffer.from(html, 'utf8'), mime: 'text/html; charset=utf-8' };
