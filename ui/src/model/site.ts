// The product's own site address, a build-time setting (VITE_SITE_ADDRESS); the browser frames
// show it when their title is empty.
export const defaultSiteAddress: string = import.meta.env.VITE_SITE_ADDRESS || "https://pelko.app";
