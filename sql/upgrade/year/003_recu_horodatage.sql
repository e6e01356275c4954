-- The moment of a payment to the second, beside the receipt's hh:mm time that the
-- companion applications read: the double-submission guard compares with it.
-- Existing receipts keep NULL (the guard then falls back to their minute).
ALTER TABLE recu ADD COLUMN IF NOT EXISTS horodatage DATETIME NULL AFTER heure;
