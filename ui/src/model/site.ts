// The product's own site address, a build-time setting (PELKO_SITE_URL, handed to Vite as
// VITE_SITE_ADDRESS); the browser frames show it when their title is empty.
export const defaultSiteAddress: string = import.meta.env.VITE_SITE_ADDRESS || "https://pelko.app";

// Where the release information and the download page live: the same setting, without trailing
// slashes, so that paths can be added to it.
export const siteBaseUrl: string = defaultSiteAddress.trim().replace(/\/+$/, "") || "https://pelko.app";
