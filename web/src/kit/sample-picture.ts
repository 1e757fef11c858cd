// A small picture made in place, so the kit needs no network.
const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="160" height="160" viewBox="0 0 160 160">
<defs><linearGradient id="s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#8ec5fc"/><stop offset="1" stop-color="#e0c3fc"/></linearGradient></defs>
<rect width="160" height="160" fill="url(#s)"/><circle cx="112" cy="48" r="18" fill="#fff5c2"/>
<path d="M0 120 L46 70 L86 110 L112 86 L160 128 V160 H0Z" fill="#7b57c8"/><path d="M0 140 L60 100 L110 136 L160 118 V160 H0Z" fill="#5a3ea0"/></svg>`;

// base64, so the media fetch shows it as it is
export const samplePicture = `data:image/svg+xml;base64,${btoa(svg)}`;
