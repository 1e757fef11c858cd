export const contactKeys = {
  contacts: ['get-contacts'] as const,
  contact: (contactId: number) => ['get-contact', contactId] as const,
  anyContact: ['get-contact'] as const,
};
