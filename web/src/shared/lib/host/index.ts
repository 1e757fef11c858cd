export * from './bridge';
export * from './modules';
export * from './update';
