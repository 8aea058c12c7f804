// The product's own site address, set at build time (PELKO_SITE_ADDRESS is read by Vite as
// VITE_SITE_ADDRESS); the browser frames show it when their title is empty.
export const defaultSiteAddress: string = import.meta.env.VITE_SITE_ADDRESS || "https://pelko.app";
