// Project files, the recent list and the recovery file.
export { projectText } from './project-text';
export { loadProjectText } from './load-project';
export { NotAProjectError } from './read-project';
export { loadRecent, pushRecent } from './recent';
export { hasUnsavedChanges, markSaved } from './saved-state';
export {
  OPEN_FAILED_MESSAGE,
  confirmDiscard,
  droppedProjectPath,
  openAnotherProject,
  openDroppedProject,
  openProject,
  openProjectPath,
  saveProject,
  writeProject,
} from './project-files';
export {
  offerRecovery,
  recoveryOfferPending,
  writeRecovery,
  type RecoveryRecord,
} from './recovery';
export { relinkMissing } from './relink';
export { followDocumentForProject } from './observers';
